<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
</context>
</TS>
