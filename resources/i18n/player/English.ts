<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>Toggle Slidebar</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>Normalize</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>Open Slidebar</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>Mute/Unmute</translation>
    </message>
</context>
<context>
    <name>WLogo</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>Network Help</translation>
    </message>
</context>
</TS>
