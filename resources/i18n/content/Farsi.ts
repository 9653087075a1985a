<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دانلود</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>آیا مطمئن هستید که می‌خواهید فایل‌های %1 را حذف کنید؟</translation>
    </message>
</context>
</TS>
