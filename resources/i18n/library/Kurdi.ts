<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>Service</name>
    <message>
        <source>Course Missing.</source>
        <translation>ئەم خولە چیتر لە کتێبخانەکەدا نییە.</translation>
    </message>
    <message>
        <source>Course Folder.</source>
        <translation>بوخچەی هەڵگرتنی خولەکە ڕێڕەوێکی تەواو نییە. لە لیستی خولەکەدا بە «گۆڕینی شوێنی پاشەکەوت» بوخچەیەکی نوێ هەڵبژێرە.</translation>
    </message>
    <message>
        <source>Course Overlay.</source>
        <translation>ڕێکخستنەکانی نیشانەی ئاوی خولەکە بەکارنەهاتن، بۆیە خولەکە ناکرێتەوە.</translation>
    </message>
    <message>
        <source>Course Segment.</source>
        <translation>ناونیشانی داگرتنی پەڕگەکانی خولەکە بەردەست نییە، بۆیە خولەکە ناکرێتەوە. تکایە دواتر هەوڵ بدەرەوە.</translation>
    </message>
</context>
<context>
    <name>PackageImport</name>
    <message>
        <source>Pkg Read %1.</source>
        <translation>فایلی %1 نەخوێندرایەوە.</translation>
    </message>
    <message>
        <source>Pkg Format.</source>
        <translation>ئەم فایلە پاکێجی خول نییە.</translation>
    </message>
    <message>
        <source>Pkg Id.</source>
        <translation>پاکێجی خولەکە ناسنامەیەکی نادروستی تێدایە.</translation>
    </message>
    <message>
        <source>Pkg Courses.</source>
        <translation>پاکێجی خولەکە هیچ خولێکی تێدا نییە.</translation>
    </message>
    <message>
        <source>Pkg Many %1.</source>
        <translation>پاکێجی خولەکە زیاتر لە %1 خولی تێدایە.</translation>
    </message>
    <message>
        <source>Pkg Folder.</source>
        <translation>بوخچەی خولەکە دروست نەکرا.</translation>
    </message>
    <message>
        <source>Pkg Save.</source>
        <translation>پاکێجی خولەکە لە کتێبخانەکەدا پاشەکەوت نەکرا.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>باشە</translation>
    </message>
    <message>
        <source>Choose Package</source>
        <translation>پاکێجی خول هەڵبژێرە</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>پاکێجەکانی خول</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>داگرتنە خشتەکراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>پەڕەی پشتگیریی پاکێج</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>پەڕەی داگرتن</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>پیشاندانی شوێنی پاشەکەوت</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>گۆڕینی شوێنی پاشەکەوت</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>شوێنی نوێ هەڵبژێرە</translation>
    </message>
    <message>
        <source>Folder Unusable %1.</source>
        <translation>بوخچەی %1 ناتوانێت ببێتە بوخچەی هەڵگرتن: بوخچەیەک بە ڕێڕەوی تەواوی هەڵبژێرە.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>سڕینەوەی فایلەکان</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>دڵنیایت لە سڕینەوەی فایلەکانی %1؟</translation>
    </message>
    <message>
        <source>Delete Refused %1.</source>
        <translation>هیچ شتێک نەسڕایەوە: بوخچەی هەڵگرتنی %1 ڕێڕەوێکی تەواو نییە، یان بوخچەی data ـەکەی بەستەرێکە بۆ شوێنێکی تر.</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>سڕینەوەی خول</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>سڕینەوەی خولەکە فایلەکانی ناسڕێتەوە. دڵنیایت لە سڕینەوەی %1؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>لەبەرگرتنەوە</translation>
    </message>
</context>
<context>
    <name>WWelcome</name>
    <message>
        <source>Welcome</source>
        <translation>بەخێربێیت بۆ کێستروڤا</translation>
    </message>
    <message>
        <source>Welcome Text.</source>
        <translation>کتێبخانەکەت بەتاڵە. بۆ دەستپێکردن، پاکێجێکی خول (فایلی ‎.kvpkg لە بڵاوکەرەوەی خولەکەت) زیاد بکە.</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
</context>
</TS>
