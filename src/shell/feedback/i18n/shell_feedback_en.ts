<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Feedback</source>
        <extracomment>Feedback tab: the screen's large title</extracomment>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>feedback_counter</source>
        <extracomment>Feedback tab: characters typed under the text field; %1 is the count</extracomment>
        <translation>%1 / 2000</translation>
    </message>
    <message>
        <source>feedback_card_header</source>
        <extracomment>Feedback inbox: card header; %1 is the author, %2 the category</extracomment>
        <translation>%1 · %2</translation>
    </message>
</context>
</TS>
