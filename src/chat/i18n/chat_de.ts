<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>chat_request_decision_bar_text</source>
        <extracomment>Chat: text above the answers to a chat request or a group invitation; %1 is the other rider's @handle or the group's name</extracomment>
        <translation>%1 möchte mit dir schreiben. Nimm an, um mitzuschreiben, oder lehne ab.</translation>
    </message>
</context>
</TS>
