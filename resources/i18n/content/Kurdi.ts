<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>گەڕان</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>داخستنی گەڕان</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>زیادکردن بۆ لیستی داگرتن</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>سڕینەوەی فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>دڵنیایت کە دەتەوێت فایلەکانی %1 بسڕیتەوە؟</translation>
    </message>
</context>
</TS>
