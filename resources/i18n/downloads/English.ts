<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;No file has been added to the download list.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;To add a file to the download list, right-click on it and select Add to Download List.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;Scheduled download is disabled.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;To activate the scheduled download, set the start and end time of the download in the program settings.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
</context>
</TS>
