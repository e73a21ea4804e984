<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Eintrag mit Übersetzung</source>
        <translation>Entry from the table</translation>
    </message>
    <message>
        <source>Eintrag gleich Schlüssel</source>
        <translation>Eintrag gleich Schlüssel</translation>
    </message>
</context>
</TS>
