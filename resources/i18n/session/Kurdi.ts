<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>Session</name>
    <message>
        <source>Delete Failed %1.</source>
        <translation>فایلەکانی ئەم بڕگەیە لە %1 نەسڕانەوە. ئەو بەرنامانە دابخە کە بەکاریان دەهێنن یان مۆڵەتەکانی بوخچەکە بپشکنە.</translation>
    </message>
</context>
</TS>
