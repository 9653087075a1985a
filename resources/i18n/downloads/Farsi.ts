<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دانلود</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>بازنشانی خطاها</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>توقف/دانلود</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دانلود</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;هیچ فایلی به فهرست دانلود اضافه نشده است.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;برای افزودن فایل به فهرست دانلود، روی آن راست‌کلیک کنید و «افزودن به فهرست دانلود» را انتخاب کنید.&lt;/div&gt;</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;div style='margin-bottom:2px'&gt;&lt;b&gt;دانلود زمان‌بندی‌شده غیرفعال است.&lt;/b&gt;&lt;/div&gt;
&lt;div&gt;برای فعال کردن دانلود زمان‌بندی‌شده، ساعت شروع و پایان دانلود را در تنظیمات برنامه تعیین کنید.&lt;/div&gt;</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف دانلود</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی برای ذخیرهٔ فایل روی دیسک نبود.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
</context>
</TS>
