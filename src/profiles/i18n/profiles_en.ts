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
    <message>
        <source>Kein Profil geladen.</source>
        <extracomment>Own profile tab: shown while no rider's record is loaded</extracomment>
        <translation>No profile loaded.</translation>
    </message>
    <message>
        <source>Gefolgt</source>
        <extracomment>Own and rider profile header: label of the count of riders the rider follows</extracomment>
        <translation>Following</translation>
    </message>
    <message>
        <source>Follower</source>
        <extracomment>Own and rider profile header: label of the count of the rider's followers</extracomment>
        <translation>Followers</translation>
    </message>
    <message>
        <source>Likes</source>
        <extracomment>Own and rider profile header: label of the likes of the rider's videos and posts</extracomment>
        <translation>Likes</translation>
    </message>
    <message>
        <source>Das Bild konnte nicht geladen werden.</source>
        <extracomment>Own profile: toast when a picked avatar or banner photo cannot be used</extracomment>
        <translation>The picture could not be loaded.</translation>
    </message>
    <message>
        <source>Speichern</source>
        <extracomment>Username editor and vehicle interests: saves the choice</extracomment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Privatsphäre</source>
        <extracomment>Privacy settings: the screen's title</extracomment>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Sichern</source>
        <extracomment>Privacy settings: saves both choices and closes the screen</extracomment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Speichert …</source>
        <extracomment>Privacy settings: the save button while the choices are being saved</extracomment>
        <translation>Saving …</translation>
    </message>
    <message>
        <source>Follower und Gefolgt</source>
        <extracomment>Privacy settings: title of the section on the follower and following lists</extracomment>
        <translation>Followers and following</translation>
    </message>
    <message>
        <source>Wer darf die Listen sehen?</source>
        <extracomment>Privacy settings: the choice of who may see the lists</extracomment>
        <translation>Who can see the lists?</translation>
    </message>
    <message>
        <source>Jeder</source>
        <extracomment>Privacy settings: option, everyone</extracomment>
        <translation>Everyone</translation>
    </message>
    <message>
        <source>Meine Follower</source>
        <extracomment>Privacy settings: option, only the rider's followers</extracomment>
        <translation>My followers</translation>
    </message>
    <message>
        <source>Nur ich</source>
        <extracomment>Privacy settings: option, only the rider</extracomment>
        <translation>Only me</translation>
    </message>
    <message>
        <source>Niemand</source>
        <extracomment>Privacy settings: option, nobody may send chat requests</extracomment>
        <translation>Nobody</translation>
    </message>
    <message>
        <source>Die Einstellung gilt für deine Follower- und Gefolgt-Listen.</source>
        <extracomment>Privacy settings: note below the list choice</extracomment>
        <translation>This applies to your followers and following lists.</translation>
    </message>
    <message>
        <source>Chat-Anfragen</source>
        <extracomment>Privacy settings: title of the section on chat requests</extracomment>
        <translation>Chat requests</translation>
    </message>
    <message>
        <source>Wer darf dir schreiben?</source>
        <extracomment>Privacy settings: the choice of who may send chat requests</extracomment>
        <translation>Who can message you?</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gespeichert werden. Bitte prüfe deine Verbindung und versuche es erneut.</source>
        <extracomment>Privacy settings: a save failed</extracomment>
        <translation>The settings could not be saved. Please check your connection and try again.</translation>
    </message>
    <message>
        <source>3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich. Eine Änderung ist alle 14 Tage möglich.</source>
        <extracomment>Username editor: the rule below its title</extracomment>
        <translation>3–24 characters: letters, numbers, dot or underscore. You can change it once every 14 days.</translation>
    </message>
</context>
</TS>
