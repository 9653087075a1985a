<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>پیشاندان/شاردنەوەی شریتی لاتەنیشت</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>هەمیشە لە سەرەوە</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>بچووککردنەوە</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>گەورەکردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>قەبارەی ئاسایی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>پڕی شاشە</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>دەرچوون</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>لێدان/وەستان</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>کردنەوەی شریتی لاتەنیشت</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بێدەنگکردن/دەنگدارکردن</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>وەشانی %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>یارمەتی تۆڕ</translation>
    </message>
</context>
</TS>
