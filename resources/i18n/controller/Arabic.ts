<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>Win</name>
    <message>
        <source>Exam Active.</source>
        <translation>لم ينته الاختبار بعد.</translation>
    </message>
    <message>
        <source>Pin Unsupported.</source>
        <translation>لا يسمح سطح المكتب هذا للبرامج بإبقاء نافذة فوق النوافذ الأخرى.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>فهمت</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زيادة سرعة التشغيل تزيد حمل المعالجة بالنسبة نفسها، وقد تسبب في الأجهزة ذات المعالج الضعيف انقطاعاً في التشغيل.</translation>
    </message>
    <message>
        <source>Report Unsaved.</source>
        <translation>تعذّر حفظ تقدّمك على هذا الحاسوب: قد يكون القرص ممتلئًا أو للقراءة فقط. يبقى محفوظًا في الذاكرة ما دام البرنامج مفتوحًا ويُحفظ فور توفّر المساحة، لذا حرّر بعض المساحة قبل إغلاق البرنامج.</translation>
    </message>
    <message>
        <source>Engine Missing.</source>
        <translation>تعذّر تحميل محرّك التشغيل في التطبيق. يُرجى تثبيت التطبيق من جديد.</translation>
    </message>
</context>
</TS>
