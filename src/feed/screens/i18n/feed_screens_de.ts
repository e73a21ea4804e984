<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>item_menu_release_confirm</source>
        <extracomment>Item menu (moderators): confirming button of the release confirmation (a key of its own: other screens' "Freigeben" read otherwise in English)</extracomment>
        <translation>Freigeben</translation>
    </message>
    <message>
        <source>item_menu_hide_confirm</source>
        <extracomment>Item menu (moderators): confirming button of the hide confirmation (a key of its own: the console's "Sperren" bans an account)</extracomment>
        <translation>Sperren</translation>
    </message>
</context>
</TS>
