<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>نمایش/پنهان کردن نوار کناری</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>همیشه رو</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>کوچک‌سازی</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>بزرگ‌سازی</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>اندازه عادی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>تمام صفحه</translation>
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
        <translation>پخش/توقف</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>باز کردن نوار کناری</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بی‌صدا/باصدا</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>نسخه %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>راهنمای شبکه</translation>
    </message>
</context>
</TS>
