<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
    <message>
        <source>The server failed to send this file (HTTP 500). Try again later.</source>
        <translation>The server failed to send this file (HTTP 500). Try again later.</translation>
    </message>
    <message>
        <source>The server sends parts of this file that do not fit. Try again later.</source>
        <translation>The server sends parts of this file that do not fit. Try again later.</translation>
    </message>
</context>
</TS>
