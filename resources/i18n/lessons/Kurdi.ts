<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>MError</name>
    <message>
        <source>Redownload</source>
        <translation>دابەزاندنەوە</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>دووبارە هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>چوون بۆ تاقیکردنەوە</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>وەشانێکی نوێی بەرنامەکە بەردەستە.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دابەزاندنی وەشانی نوێ</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>هەڵەی تۆڕی %1 ڕوویدا لە کاتی پەیوەندیکردن بە ڕاژەکارەوە.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>یارمەتی هەڵەی تۆڕ</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>هەڵەی %1 لە لێدانی دەنگدا.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>یارمەتی هەڵە</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>تۆ تاقیکردنەوەی پێشمەرجی ئەم بەشەت تێنەپەڕاندووە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی کردنەوەی فایلەکەدا.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی خوێندنەوەی فایلەکەدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی نووسینی فایلەکەدا.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>لانیکەم %2 مێگابایت بۆشایی لە وەگەڕخەری %1 ئازاد بکە.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>ئەم وەشانەی بەرنامەکە چیتر پشتگیری ناکرێت، تکایە وەشانە نوێیەکە دابەزێنە و دایبمەزرێنە.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>ئەم فایلە بار نەکراوە یان بڵاوکەرەوە لە ڕاژەکار لایبردووە.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>لێدانی ئەم فایلە پێویستی بە وەشانێکی نوێتری بەرنامەکە هەیە.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارکردنی ئەم فایلە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هەڵەی %1 ڕوویدا لە کاتی لێدانی فایلەکەدا.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>هەڵەیەکی نەناسراو %1-%2 ڕوویدا.</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>دەستپێکردنی تاقیکردنەوە</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>کۆتایی تاقیکردنەوە</translation>
    </message>
</context>
</TS>
