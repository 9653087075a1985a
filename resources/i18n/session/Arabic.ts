<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>Session</name>
    <message>
        <source>Delete Failed %1.</source>
        <translation>تعذّر حذف ملفات هذا العنصر من %1. أغلق البرامج التي تستخدمها أو تحقّق من أذونات المجلد.</translation>
    </message>
</context>
</TS>
