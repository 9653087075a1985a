<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>داتابەیسی بەرنامەکە نەکرایەوە.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>داخستنی بەرنامە</translation>
    </message>
    <message>
        <source>Restart Failed.</source>
        <translation>بەرنامەکە دووبارە نەکرایەوە. تکایە خۆت بیکەرەوە.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامە</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هەڵەی %1 لە کاتی دەستگەیشتن بە داتابەیس ڕوویدا. ڕێکخستنەوەی بەرنامە لەوانەیە چارەسەری بکات.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
</TS>
