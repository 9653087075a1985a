<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>Service</name>
    <message>
        <source>Course Missing.</source>
        <translation>این دوره دیگر در کتابخانه نیست.</translation>
    </message>
    <message>
        <source>Course Folder.</source>
        <translation>پوشهٔ ذخیره‌سازی دوره مسیر کامل نیست. با «تغییر محل ذخیره» در منوی دوره پوشهٔ تازه‌ای انتخاب کنید.</translation>
    </message>
    <message>
        <source>Course Overlay.</source>
        <translation>تنظیمات واترمارک دوره قابل استفاده نبود، بنابراین دوره باز نمی‌شود.</translation>
    </message>
    <message>
        <source>Course Segment.</source>
        <translation>نشانی دریافت فایل‌های دوره در دسترس نیست، بنابراین دوره باز نمی‌شود. لطفاً بعداً دوباره تلاش کنید.</translation>
    </message>
</context>
<context>
    <name>PackageImport</name>
    <message>
        <source>Pkg Read %1.</source>
        <translation>فایل %1 خوانده نشد.</translation>
    </message>
    <message>
        <source>Pkg Format.</source>
        <translation>این فایل بستهٔ دوره نیست.</translation>
    </message>
    <message>
        <source>Pkg Id.</source>
        <translation>بستهٔ دوره شناسهٔ نامعتبر دارد.</translation>
    </message>
    <message>
        <source>Pkg Courses.</source>
        <translation>بستهٔ دوره هیچ دوره‌ای ندارد.</translation>
    </message>
    <message>
        <source>Pkg Many %1.</source>
        <translation>بستهٔ دوره بیش از %1 دوره دارد.</translation>
    </message>
    <message>
        <source>Pkg Folder.</source>
        <translation>پوشهٔ دوره ساخته نشد.</translation>
    </message>
    <message>
        <source>Pkg Save.</source>
        <translation>بستهٔ دوره در کتابخانه ذخیره نشد.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>تأیید</translation>
    </message>
    <message>
        <source>Choose Package</source>
        <translation>انتخاب بستهٔ دوره</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>بسته‌های دوره</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دانلودهای زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحهٔ پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحهٔ دانلود</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Folder Unusable %1.</source>
        <translation>پوشهٔ %1 نمی‌تواند پوشهٔ ذخیره‌سازی باشد: پوشه‌ای را با مسیر کامل آن انتخاب کنید.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>آیا از حذف فایل‌های %1 مطمئن هستید؟</translation>
    </message>
    <message>
        <source>Delete Refused %1.</source>
        <translation>چیزی حذف نشد: پوشهٔ ذخیره‌سازی %1 مسیر کامل نیست یا پوشهٔ data آن پیوندی به جای دیگر است.</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف دوره فایل‌های آن را حذف نمی‌کند. آیا از حذف %1 مطمئن هستید؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
</context>
<context>
    <name>WWelcome</name>
    <message>
        <source>Welcome</source>
        <translation>به کسترووا خوش آمدید</translation>
    </message>
    <message>
        <source>Welcome Text.</source>
        <translation>کتابخانهٔ شما خالی است. برای شروع، یک بستهٔ دوره (فایل ‎.kvpkg از ناشر دورهٔ خود) اضافه کنید.</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
</context>
</TS>
