<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>إظهار/إخفاء الشريط الجانبي</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>دائماً في المقدمة</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>استعادة الحجم</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>تشغيل/إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>فتح الشريط الجانبي</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>كتم/إلغاء كتم الصوت</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>الإصدار %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>مساعدة الشبكة</translation>
    </message>
</context>
</TS>
