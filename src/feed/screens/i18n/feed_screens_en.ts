<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Vom Moderator gesperrt – nur für dich sichtbar</source>
        <extracomment>Post card: notice on the rider's own post that a moderator hid from others</extracomment>
        <translation>Hidden by a moderator – visible only to you</translation>
    </message>
    <message>
        <source>Beitrag löschen</source>
        <extracomment>Item menu: deletes the post or video after a confirmation</extracomment>
        <translation>Delete post</translation>
    </message>
    <message>
        <source>Beitrag freigeben</source>
        <extracomment>Item menu (moderators): shows a hidden post to everyone again</extracomment>
        <translation>Release post</translation>
    </message>
    <message>
        <source>Beitrag sperren</source>
        <extracomment>Item menu (moderators): hides the post from other riders</extracomment>
        <translation>Hide post</translation>
    </message>
    <message>
        <source>Beitrag melden</source>
        <extracomment>Item menu: reports the post or video to the moderators</extracomment>
        <translation>Report post</translation>
    </message>
    <message>
        <source>Nutzer blockieren</source>
        <extracomment>Item menu: blocks the author after a confirmation</extracomment>
        <translation>Block user</translation>
    </message>
    <message>
        <source>Beitrag löschen?</source>
        <extracomment>Item menu: title of the delete confirmation</extracomment>
        <translation>Delete post?</translation>
    </message>
    <message>
        <source>Das kann nicht rückgängig gemacht werden.</source>
        <extracomment>Item menu: message of the delete confirmation</extracomment>
        <translation>This cannot be undone.</translation>
    </message>
    <message>
        <source>Löschen</source>
        <extracomment>Item menu: confirming button of the delete confirmation</extracomment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>@%1 blockieren?</source>
        <extracomment>Item menu: title of the block confirmation; %1 is the author's username</extracomment>
        <translation>Block @%1?</translation>
    </message>
    <message>
        <source>Beiträge und Kommentare dieses Nutzers werden dir nicht mehr angezeigt. Du kannst die Blockierung auf seiner Profilseite aufheben.</source>
        <extracomment>Item menu: message of the block confirmation</extracomment>
        <translation>You will no longer see posts and comments by this user. You can unblock them on their profile page.</translation>
    </message>
    <message>
        <source>Blockieren</source>
        <extracomment>Item menu: confirming button of the block confirmation</extracomment>
        <translation>Block</translation>
    </message>
    <message>
        <source>Beitrag freigeben?</source>
        <extracomment>Item menu (moderators): title of the release confirmation</extracomment>
        <translation>Release post?</translation>
    </message>
    <message>
        <source>Der Beitrag erscheint wieder für alle Nutzer.</source>
        <extracomment>Item menu (moderators): message of the release confirmation</extracomment>
        <translation>The post will be visible to all users again.</translation>
    </message>
    <message>
        <source>item_menu_release_confirm</source>
        <extracomment>Item menu (moderators): confirming button of the release confirmation</extracomment>
        <translation>Release</translation>
    </message>
    <message>
        <source>Beitrag sperren?</source>
        <extracomment>Item menu (moderators): title of the hide confirmation</extracomment>
        <translation>Hide post?</translation>
    </message>
    <message>
        <source>Der Beitrag wird im Feed anderer Nutzer ausgeblendet. Der Autor sieht den Sperrhinweis weiterhin.</source>
        <extracomment>Item menu (moderators): message of the hide confirmation</extracomment>
        <translation>The post will be hidden from other users' feeds. The author still sees the notice.</translation>
    </message>
    <message>
        <source>item_menu_hide_confirm</source>
        <extracomment>Item menu (moderators): confirming button of the hide confirmation</extracomment>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <extracomment>Item menu: leaves a confirmation without doing anything</extracomment>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
