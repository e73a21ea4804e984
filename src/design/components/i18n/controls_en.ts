<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Erneut versuchen</source>
        <extracomment>Button of a failed list or page that loads it again</extracomment>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Beta</source>
        <extracomment>Pill after the title of features still in trial</extracomment>
        <translation>Beta</translation>
    </message>
</context>
</TS>
