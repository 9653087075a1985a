<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>QObject</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>حدث الخطأ %1 أثناء التنزيل من %2</translation>
    </message>
    <message>
        <source>The server failed to send this file (HTTP 500). Try again later.</source>
        <translation>أخفق الخادم في إرسال هذا الملف (HTTP 500). حاول مرة أخرى لاحقًا.</translation>
    </message>
    <message>
        <source>The server sends parts of this file that do not fit. Try again later.</source>
        <translation>يرسل الخادم أجزاء من هذا الملف لا تتطابق معه. حاول مرة أخرى لاحقًا.</translation>
    </message>
</context>
</TS>
