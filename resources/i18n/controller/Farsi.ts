<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>Win</name>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز تمام نشده است.</translation>
    </message>
    <message>
        <source>Pin Unsupported.</source>
        <translation>این میزکار به برنامه‌ها اجازه نمی‌دهد پنجره‌ای را بالای پنجره‌های دیگر نگه دارند.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش، بار پردازشی را به همان نسبت افزایش می‌دهد و در دستگاه‌هایی با پردازنده ضعیف ممکن است باعث وقفه در پخش شود.</translation>
    </message>
    <message>
        <source>Report Unsaved.</source>
        <translation>پیشرفت شما روی این رایانه ذخیره نشد: ممکن است دیسک پر یا فقط‌خواندنی باشد. تا وقتی برنامه باز است نگه داشته می‌شود و به محض آزاد شدن فضا ذخیره می‌شود؛ پس پیش از بستن برنامه کمی فضا آزاد کنید.</translation>
    </message>
    <message>
        <source>Engine Missing.</source>
        <translation>موتور پخش برنامه بارگذاری نشد. لطفاً برنامه را دوباره نصب کنید.</translation>
    </message>
</context>
</TS>
