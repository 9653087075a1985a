<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>العودة إلى الدورات</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>إغلاق البحث</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>إضافة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف الملف</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>هل أنت متأكد أنك تريد حذف ملفات %1؟</translation>
    </message>
</context>
</TS>
