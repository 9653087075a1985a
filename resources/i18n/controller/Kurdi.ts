<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>Win</name>
    <message>
        <source>Exam Active.</source>
        <translation>تاقیکردنەوەکە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>Pin Unsupported.</source>
        <translation>ئەم ڕووەکارە ڕێگە بە بەرنامەکان نادات پەنجەرەیەک لە سەرووی پەنجەرەکانی ترەوە ڕابگرن.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>تێگەیشتم</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زیادکردنی خێرایی لێدان بە هەمان ڕێژە باری پرۆسێسکردن زیاد دەکات و لە ئامێرانەی پرۆسێسەری لاوازیان هەیە، لەوانەیە ببێتە هۆی پچڕانی لێدان.</translation>
    </message>
    <message>
        <source>Report Unsaved.</source>
        <translation>پێشکەوتنەکەت لەسەر ئەم کۆمپیوتەرە پاشەکەوت نەکرا: لەوانەیە دیسکەکە پڕ بێت یان تەنها بۆ خوێندنەوە بێت. تا بەرنامەکە کراوە بێت هەڵدەگیرێت و هەر کە شوێن هەبوو پاشەکەوت دەکرێت، بۆیە پێش داخستنی بەرنامەکە هەندێک شوێن بەتاڵ بکەرەوە.</translation>
    </message>
    <message>
        <source>Engine Missing.</source>
        <translation>بزوێنەری لێدانی بەرنامەکە بار نەکرا. تکایە بەرنامەکە دووبارە دابمەزرێنەوە.</translation>
    </message>
</context>
</TS>
