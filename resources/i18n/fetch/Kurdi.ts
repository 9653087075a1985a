<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>QObject</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>هەڵەی %1 لە کاتی داگرتن لە %2</translation>
    </message>
    <message>
        <source>The server failed to send this file (HTTP 500). Try again later.</source>
        <translation>ڕاژەکار نەیتوانی ئەم پەڕگەیە بنێرێت (HTTP 500). دواتر دووبارە هەوڵ بدەرەوە.</translation>
    </message>
    <message>
        <source>The server sends parts of this file that do not fit. Try again later.</source>
        <translation>ڕاژەکار بەشگەلێکی ئەم پەڕگەیە دەنێرێت کە لەگەڵیدا ناگونجێن. دواتر دووبارە هەوڵ بدەرەوە.</translation>
    </message>
</context>
</TS>
