<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>chat_request_decision_bar_text</source>
        <extracomment>Chat: text above the answers to a chat request; %1 is the other rider's username</extracomment>
        <translation>@%1 möchte mit dir chatten. Nimm an, um zu antworten, oder lehne die Anfrage ab.</translation>
    </message>
</context>
</TS>
