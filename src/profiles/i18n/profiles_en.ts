<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Profil melden</source>
        <extracomment>Rider profile: reports the profile to the moderators</extracomment>
        <translation>Report profile</translation>
    </message>
    <message>
        <source>Folgen</source>
        <extracomment>Rider profile and follow capsule: starts following the rider</extracomment>
        <translation>Follow</translation>
    </message>
    <message>
        <source>Folge ich</source>
        <extracomment>Rider profile and follow capsule: the rider is followed; a tap unfollows</extracomment>
        <translation>Following</translation>
    </message>
    <message>
        <source>Entblocken</source>
        <extracomment>Rider profile: lifts the block of the rider</extracomment>
        <translation>Unblock</translation>
    </message>
    <message>
        <source>Nachricht</source>
        <extracomment>Rider profile: opens the one-to-one chat with the rider</extracomment>
        <translation>Message</translation>
    </message>
    <message>
        <source>Privatsphäre-Einstellungen</source>
        <extracomment>Follower list (own list): the gear that opens the privacy settings</extracomment>
        <translation>Privacy settings</translation>
    </message>
</context>
</TS>
