<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>مساعدة الإعدادات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>الإعدادات العامة</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>متابعة التشغيل من الموضع السابق عند بدء الفيديو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>الإيقاف المؤقت والاستئناف عند تنشيط النافذة</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>التنزيل الليلي</translation>
    </message>
    <message>
        <source>From</source>
        <translation>من الساعة</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>حتى الساعة</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>يجب أن يبقى البرنامج مفتوحًا خلال هذه الفترة.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>إعدادات الشبكة</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>المخزن المؤقت</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>تنزيل الملف منخفض التعقيد</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>إعدادات الفيديو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>عرض الفيديو باستخدام معالج الرسوميات</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>الجودة</translation>
    </message>
    <message>
        <source>High</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسطة</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>منخفضة</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>إعدادات الصوت</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>المخرج</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع العيّنة</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>معدل العيّنات</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صوت أحادي</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تضخيم الصوت</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>إعادة ضبط قاعدة بيانات البرنامج</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>إعادة ضبط البرنامج تحذف جميع الدورات المسجّلة، لكنها لا تحذف الملفات. هل أنت متأكد من إعادة ضبط البرنامج؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقًا</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>تُستخدم اللغة الجديدة بعد إعادة تشغيل البرنامج. هل تريد إعادة التشغيل الآن؟</translation>
    </message>
</context>
</TS>
