<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>QObject</name>
    <message>
        <source>DbErr.</source>
        <translation>تعذّر فتح قاعدة بيانات البرنامج.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>إغلاق البرنامج</translation>
    </message>
    <message>
        <source>Restart Failed.</source>
        <translation>تعذّر تشغيل البرنامج من جديد. يُرجى تشغيله بنفسك.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>إعادة ضبط البرنامج</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>حدث الخطأ %1 أثناء الوصول إلى قاعدة البيانات. قد تحلّ إعادة ضبط البرنامج المشكلة.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
</TS>
