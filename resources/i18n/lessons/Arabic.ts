<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>إعادة التنزيل</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>الذهاب إلى الاختبار</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>يتوفر إصدار جديد من التطبيق.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>تنزيل الإصدار الجديد</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>حدث خطأ الشبكة %1 أثناء الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>مساعدة أخطاء الشبكة</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>الخطأ %1 في تشغيل الصوت.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>مساعدة الأخطاء</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>لم تجتز الاختبار المطلوب مسبقاً لهذا الجزء.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>حدث الخطأ %1 أثناء قراءة الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>حرر مساحة لا تقل عن %2 ميغابايت على القرص %1.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>لم يعد هذا الإصدار من التطبيق مدعوماً، يرجى تنزيل الإصدار الجديد وتثبيته.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>هذا الملف لم يُرفع أو أزاله الناشر من الخادم.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>يتطلب تشغيل هذا الملف إصداراً أحدث من التطبيق.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>لم يكتمل رفع هذا الملف بعد.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>حدث الخطأ %1 أثناء تشغيل الملف.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>حدث خطأ غير معروف %1-%2.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>ابدأ الاختبار</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>إنهاء الاختبار</translation>
    </message>
</context>
</TS>
