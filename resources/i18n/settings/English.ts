<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>Settings Help</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>Continue Playback On Video Start</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>Pause and Resume on Window Focus</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>Night Download</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>Till</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>Application must be open during this period.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Network Settings</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>Download Low Complexity File</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Video Settings</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>Render Video Using GPU</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audio Settings</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>Sample Type</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>Mono Audio</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>Amplify Audio</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>Reset Application Database</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>Resetting the program deletes all registered courses, but it wont delete the files. Are you sure to reset the program?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>The new language is used once the program starts again. Restart now?</translation>
    </message>
</context>
</TS>
