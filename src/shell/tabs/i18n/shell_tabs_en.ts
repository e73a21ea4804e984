<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Feed</source>
        <extracomment>Tab bar: title of the feed tab</extracomment>
        <translation>Feed</translation>
    </message>
    <message>
        <source>Garage</source>
        <extracomment>Tab bar: title of the garage tab</extracomment>
        <translation>Garage</translation>
    </message>
    <message>
        <source>Reparatur</source>
        <extracomment>Tab bar: title of the repair tab</extracomment>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Feedback</source>
        <extracomment>Tab bar: title of the feedback tab</extracomment>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Profil</source>
        <extracomment>Tab bar: title of the own profile tab</extracomment>
        <translation>Profile</translation>
    </message>
</context>
</TS>
