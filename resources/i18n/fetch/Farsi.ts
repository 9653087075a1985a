<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>QObject</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>خطای %1 هنگام دانلود از %2</translation>
    </message>
    <message>
        <source>The server failed to send this file (HTTP 500). Try again later.</source>
        <translation>سرور در ارسال این فایل ناموفق بود (HTTP 500). بعداً دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>The server sends parts of this file that do not fit. Try again later.</source>
        <translation>سرور بخش‌هایی از این فایل را می‌فرستد که با آن جور نیست. بعداً دوباره تلاش کنید.</translation>
    </message>
</context>
</TS>
