<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>ai_wish_review_reject</source>
        <extracomment>Suggestion review: button that rejects a rider's suggestion (a key of its own: the chat's "Ablehnen" declines a request and reads otherwise in English)</extracomment>
        <translation>Reject</translation>
    </message>
</context>
</TS>
