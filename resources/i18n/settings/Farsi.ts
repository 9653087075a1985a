<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>راهنمای تنظیمات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>تنظیمات عمومی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>ادامهٔ پخش از جای قبلی هنگام شروع ویدیو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>توقف و ادامهٔ پخش با فعال شدن پنجره</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دانلود شبانه</translation>
    </message>
    <message>
        <source>From</source>
        <translation>از ساعت</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا ساعت</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>برنامه باید در این بازه باز باشد.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>تنظیمات شبکه</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دانلود فایل کم‌حجم</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>تنظیمات ویدیو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>نمایش ویدیو با کارت گرافیک</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کیفیت</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسط</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>پایین</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>تنظیمات صدا</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>خروجی</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع نمونه</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>نرخ نمونه‌برداری</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صدای مونو</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تقویت صدا</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>بازنشانی پایگاه دادهٔ برنامه</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>بازنشانی برنامه همهٔ دوره‌های ثبت‌شده را حذف می‌کند، اما فایل‌ها را پاک نمی‌کند. آیا از بازنشانی برنامه مطمئن هستید؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>بعداً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>اجرای دوباره</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زبان جدید پس از اجرای دوبارهٔ برنامه اعمال می‌شود. هم‌اکنون دوباره اجرا شود؟</translation>
    </message>
</context>
</TS>
