<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>Service</name>
    <message>
        <source>Course Missing.</source>
        <translation>لم تعد هذه الدورة موجودة في المكتبة.</translation>
    </message>
    <message>
        <source>Course Folder.</source>
        <translation>مجلد تخزين الدورة ليس مسارًا كاملًا. اختر مجلدًا جديدًا عبر «تغيير مكان التخزين» في قائمة الدورة.</translation>
    </message>
    <message>
        <source>Course Overlay.</source>
        <translation>تعذّر استخدام إعدادات العلامة المائية للدورة، لذا لا يمكن فتحها.</translation>
    </message>
    <message>
        <source>Course Segment.</source>
        <translation>عنوان تنزيل ملفات الدورة غير متوفر، لذا لا يمكن فتحها. يرجى المحاولة لاحقًا.</translation>
    </message>
</context>
<context>
    <name>PackageImport</name>
    <message>
        <source>Pkg Read %1.</source>
        <translation>تعذّرت قراءة الملف %1.</translation>
    </message>
    <message>
        <source>Pkg Format.</source>
        <translation>هذا الملف ليس حزمة دورات.</translation>
    </message>
    <message>
        <source>Pkg Id.</source>
        <translation>تحتوي حزمة الدورات على معرّف غير صالح.</translation>
    </message>
    <message>
        <source>Pkg Courses.</source>
        <translation>لا تحتوي حزمة الدورات على أي دورة.</translation>
    </message>
    <message>
        <source>Pkg Many %1.</source>
        <translation>تحتوي حزمة الدورات على أكثر من %1 دورة.</translation>
    </message>
    <message>
        <source>Pkg Folder.</source>
        <translation>تعذّر إنشاء مجلد الدورة.</translation>
    </message>
    <message>
        <source>Pkg Save.</source>
        <translation>تعذّر حفظ حزمة الدورات في المكتبة.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
    <message>
        <source>Choose Package</source>
        <translation>اختر حزمة دورات</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>حزم الدورات</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحة دعم الحزمة</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحة التنزيل</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>عرض مكان التخزين</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغيير مكان التخزين</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>اختر المكان الجديد</translation>
    </message>
    <message>
        <source>Folder Unusable %1.</source>
        <translation>لا يمكن أن يكون المجلد %1 مجلد تخزين: اختر مجلدًا بمساره الكامل.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف الملفات</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>هل أنت متأكد من حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Delete Refused %1.</source>
        <translation>لم يُحذف شيء: مجلد التخزين %1 ليس مسارًا كاملًا، أو أن مجلد data فيه رابط إلى مكان آخر.</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف الدورة</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف الدورة لا يحذف ملفاتها. هل أنت متأكد من حذف %1؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
</context>
<context>
    <name>WWelcome</name>
    <message>
        <source>Welcome</source>
        <translation>مرحبًا بك في كستروفا</translation>
    </message>
    <message>
        <source>Welcome Text.</source>
        <translation>مكتبتك فارغة. أضف حزمة دورات (ملف ‎.kvpkg من ناشر دورتك) للبدء.</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
</context>
</TS>
