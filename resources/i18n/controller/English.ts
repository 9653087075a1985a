<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Win</name>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
    <message>
        <source>Pin Unsupported.</source>
        <translation>This desktop does not let programs keep a window above the others.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>Report Unsaved.</source>
        <translation>Your progress could not be saved on this computer: the disk may be full or read-only. It is kept while the program runs and saved as soon as there is room, so free some space before you close the program.</translation>
    </message>
    <message>
        <source>Engine Missing.</source>
        <translation>The app's playback engine could not be loaded. Please install the app again.</translation>
    </message>
</context>
</TS>
