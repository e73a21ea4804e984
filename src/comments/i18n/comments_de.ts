<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>sticker_picker_retry</source>
        <extracomment>Sticker picker: link under a failed load that loads the stickers again (a key of its own: the shared "Erneut versuchen" reads "Try again" in English)</extracomment>
        <translation>Erneut versuchen</translation>
    </message>
</context>
</TS>
