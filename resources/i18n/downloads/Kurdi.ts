<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>لیستی داگرتن</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>ڕێکخستنەوەی هەڵەکان</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>وەستان/داگرتن</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>یارمەتیی داگرتن</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;هیچ فایلێک بۆ لیستی داگرتن زیاد نەکراوە.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;بۆ زیادکردنی فایلێک بۆ لیستی داگرتن، کلیکی ڕاستی لەسەر بکە و «زیادکردن بۆ لیستی داگرتن» هەڵبژێرە.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;داگرتنی خشتەکراو ناچالاکە.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;بۆ چالاککردنی داگرتنی خشتەکراو، کاتی دەستپێک و کۆتایی داگرتن لە ڕێکخستنەکانی بەرنامەکە دیاری بکە.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>سڕینەوەی داگرتن</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>بۆشایی پێویست لەسەر دیسک بۆ پاشەکەوتکردنی فایلەکە نەبوو.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هەڵەی %1 لە کاتی کردنەوەی فایلەکەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هەڵەی %1 لە کاتی نووسینی فایلەکەدا ڕوویدا.</translation>
    </message>
</context>
</TS>
