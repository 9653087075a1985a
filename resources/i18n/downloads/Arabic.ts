<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>قائمة التنزيل</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>إعادة ضبط الأخطاء</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>إيقاف/تنزيل</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>مساعدة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;لم تتم إضافة أي ملف إلى قائمة التنزيل.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;لإضافة ملف إلى قائمة التنزيل، انقر عليه بزر الفأرة الأيمن واختر «إضافة إلى قائمة التنزيل».&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;التنزيل المجدول معطّل.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;لتفعيل التنزيل المجدول، حدّد وقت بدء التنزيل وانتهائه في إعدادات البرنامج.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف التنزيل</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>لم تكن هناك مساحة كافية على القرص لحفظ الملف.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
</context>
</TS>
