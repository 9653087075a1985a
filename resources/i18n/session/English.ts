<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Session</name>
    <message>
        <source>Delete Failed %1.</source>
        <translation>The files of this item could not be deleted from %1. Close the programs that use them or check the folder's permissions.</translation>
    </message>
</context>
</TS>
