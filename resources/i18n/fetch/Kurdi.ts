<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>QObject</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>هەڵەی %1 لە کاتی داگرتن لە %2</translation>
    </message>
</context>
</TS>
