<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>دانلود دوباره</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>نسخه جدید برنامه در دسترس است.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دانلود نسخه جدید</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>هنگام اتصال به سرور خطای شبکه %1 رخ داد.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>راهنمای خطای شبکه</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>خطای %1 در پخش صدا.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>راهنمای خطا</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>شما در آزمون پیش‌نیاز این بخش قبول نشده‌اید.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هنگام خواندن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>دست‌کم %2 مگابایت از فضای درایو %1 را آزاد کنید.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>این نسخه از برنامه دیگر پشتیبانی نمی‌شود، لطفاً نسخه جدید را دانلود و نصب کنید.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>این فایل بارگذاری نشده یا ناشر آن را از سرور حذف کرده است.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>پخش این فایل به نسخه جدیدتری از برنامه نیاز دارد.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارگذاری این فایل هنوز کامل نشده است.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته %1-%2 رخ داد.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
</context>
</TS>
