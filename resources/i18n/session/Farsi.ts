<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>Session</name>
    <message>
        <source>Delete Failed %1.</source>
        <translation>فایل‌های این مورد از %1 حذف نشد. برنامه‌هایی را که از آن‌ها استفاده می‌کنند ببندید یا مجوزهای پوشه را بررسی کنید.</translation>
    </message>
</context>
</TS>
