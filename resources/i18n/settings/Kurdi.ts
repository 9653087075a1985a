<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>یارمەتیی ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>ڕێکخستنە گشتییەکان</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>بەردەوامبوونی لێدان لە شوێنی پێشوو لە دەستپێکی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>ڕاگرتن و بەردەوامبوون لەگەڵ چالاکبوونی پەنجەرە</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>داگرتنی شەوانە</translation>
    </message>
    <message>
        <source>From</source>
        <translation>لە کاتژمێر</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا کاتژمێر</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>بەرنامەکە دەبێت لەم ماوەیەدا کراوە بێت.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>ڕێکخستنەکانی تۆڕ</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافەر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>داگرتنی فایلی سووک</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>ڕێکخستنەکانی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>پیشاندانی ڤیدیۆ بە کارتی گرافیک</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کوالیتی</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بەرز</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>مامناوەند</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>نزم</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>ڕێکخستنەکانی دەنگ</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>دەرچوون</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>جۆری نموونە</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>ڕێژەی نموونە</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>دەنگی مۆنۆ</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>بەهێزکردنی دەنگ</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>ڕێکخستنەوەی داتابەیسی بەرنامە</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>ڕێکخستنەوەی بەرنامە هەموو خولە تۆمارکراوەکان دەسڕێتەوە، بەڵام فایلەکان ناسڕێتەوە. دڵنیایت لە ڕێکخستنەوەی بەرنامە؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>دووبارە کردنەوە</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زمانە نوێیەکە دوای دووبارە کردنەوەی بەرنامە بەکاردێت. ئێستا دووبارە بکرێتەوە؟</translation>
    </message>
</context>
</TS>
