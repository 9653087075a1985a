<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>A new version of the app is available.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>Download New Version</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>Network error %1 occurred while connecting to the server.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>Network Error Help</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>Error%1 in playing audio.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>Error Help</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occured while openning the file.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>Error %1 occured while reading the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occured while writing the file.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>Free up at least %2 MB of space on drive %1.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>This version of the app is no longer supported, please download and instal the new version.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>This file is not uploaded or removed from the server by the publisher.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>This file requires a newer version of the app to be played.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>This file is not completely uploaded yet.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occured while playing the file.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occured.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>Start exam</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>End exam</translation>
    </message>
</context>
</TS>
