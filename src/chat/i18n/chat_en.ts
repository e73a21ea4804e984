<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Nachrichten</source>
        <extracomment>Chat list: title; the feed's messages button</extracomment>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Bereich</source>
        <extracomment>Chat list: the segment picker's name</extracomment>
        <translation>Section</translation>
    </message>
    <message>
        <source>Chats</source>
        <extracomment>Chat list: first segment</extracomment>
        <translation>Chats</translation>
    </message>
    <message>
        <source>Anfragen</source>
        <extracomment>Chat list: second segment without a count</extracomment>
        <translation>Requests</translation>
    </message>
    <message>
        <source>Anfragen (%1)</source>
        <extracomment>Chat list: second segment with the number of open requests</extracomment>
        <translation>Requests (%1)</translation>
    </message>
    <message>
        <source>GESENDET</source>
        <extracomment>Chat list: heading above the rider's own sent requests</extracomment>
        <translation>SENT</translation>
    </message>
    <message>
        <source>möchte dir eine Nachricht schicken</source>
        <extracomment>Chat list: subtitle of a request card</extracomment>
        <translation>wants to send you a message</translation>
    </message>
    <message>
        <source>Abgelehnt – du kannst die Anfrage trotzdem annehmen.</source>
        <extracomment>Chat list: subtitle of a declined request card</extracomment>
        <translation>Declined – you can still accept the request.</translation>
    </message>
    <message>
        <source>„%1“</source>
        <extracomment>Chat list: the first message of a request in quotation marks</extracomment>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>Ablehnen</source>
        <extracomment>Chat: button that declines a chat request or an invitation</extracomment>
        <translation>Decline</translation>
    </message>
    <message>
        <source>Annehmen</source>
        <extracomment>Chat: button that accepts a chat request or an invitation</extracomment>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Chat</source>
        <extracomment>Chat: title while the other rider's name is unknown</extracomment>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Nachricht</source>
        <extracomment>Chat: placeholder of the composer in an existing chat</extracomment>
        <translation>Message</translation>
    </message>
    <message>
        <source>Chat-Anfrage schreiben …</source>
        <extracomment>Chat: placeholder of the composer before the first message</extracomment>
        <translation>Write a chat request …</translation>
    </message>
    <message>
        <source>Nachricht melden</source>
        <extracomment>Chat: action on another rider's message</extracomment>
        <translation>Report message</translation>
    </message>
    <message>
        <source>chat_request_decision_bar_text</source>
        <extracomment>Chat: text above the answers to a chat request or a group invitation; %1 is the other rider's @handle or the group's name</extracomment>
        <translation>%1 would like to chat with you. Accept to join in, or decline.</translation>
    </message>
    <message>
        <source>15 min</source>
        <extracomment>Friends map: a share length in the picker above "Share location with friends"</extracomment>
        <translation>15 min</translation>
    </message>
    <message>
        <source>1 h</source>
        <extracomment>Friends map: a share length in the picker above "Share location with friends"</extracomment>
        <translation>1 h</translation>
    </message>
    <message>
        <source>4 h</source>
        <extracomment>Friends map: a share length in the picker above "Share location with friends"</extracomment>
        <translation>4 h</translation>
    </message>
</context>
</TS>
