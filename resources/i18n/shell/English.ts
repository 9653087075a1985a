<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>The program's database could not be opened.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>Close the Program</translation>
    </message>
    <message>
        <source>Restart Failed.</source>
        <translation>The program could not be started again. Please start it yourself.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>Error %1 occurred while accessing the database. Resetting the program may solve it.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
