<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>common_all</source>
        <extracomment>Filter chip that shows every vehicle category</extracomment>
        <translation>Alle</translation>
    </message>
</context>
</TS>
