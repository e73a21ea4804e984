<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Nutzername suchen</source>
        <extracomment>Placeholder of the username search field of the moderation console</extracomment>
        <translation>Search username</translation>
    </message>
    <message>
        <source>Moderation</source>
        <extracomment>Title of the administrator's user console</extracomment>
        <translation>Moderation</translation>
    </message>
    <message>
        <source>Keine offenen Meldungen</source>
        <extracomment>Shown at the top of an empty report queue</extracomment>
        <translation>No open reports</translation>
    </message>
    <message>
        <source>Gemeldete Inhalte (%1)</source>
        <extracomment>Title of the report queue; %1 is the number of open reports</extracomment>
        <translation>Reported content (%1)</translation>
    </message>
    <message>
        <source>%1 · gemeldet von @%2</source>
        <extracomment>First line of a report card; %1 is the kind of content (post, comment ...), %2 the username of the rider who reported it</extracomment>
        <translation>%1 · reported by @%2</translation>
    </message>
    <message>
        <source>Grund: %1</source>
        <extracomment>Line of a report card; %1 is the reason the reporter gave</extracomment>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>Falschmeldung</source>
        <extracomment>Report card button that dismisses a report as unfounded</extracomment>
        <translation>False report</translation>
    </message>
    <message>
        <source>Verdecken</source>
        <extracomment>Report card button that hides the reported content</extracomment>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Löschen</source>
        <extracomment>Report card button that deletes the reported content</extracomment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Account sperren</source>
        <extracomment>Report card button that bans the author's account</extracomment>
        <translation>Ban account</translation>
    </message>
    <message>
        <source>Häkchen vergeben</source>
        <extracomment>User card button that gives the verified tick</extracomment>
        <translation>Give tick</translation>
    </message>
    <message>
        <source>Häkchen entziehen</source>
        <extracomment>User card button that removes the verified tick</extracomment>
        <translation>Remove tick</translation>
    </message>
    <message>
        <source>Sperren</source>
        <extracomment>User card button that bans the account</extracomment>
        <translation>Ban</translation>
    </message>
    <message>
        <source>Entsperren</source>
        <extracomment>User card button that lifts the ban</extracomment>
        <translation>Unban</translation>
    </message>
</context>
</TS>
