<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>vehicle_category_moped</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>Moped</translation>
    </message>
    <message>
        <source>vehicle_category_simson</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>Simson</translation>
    </message>
    <message>
        <source>vehicle_category_e_motorcycle</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>E-Motorrad</translation>
    </message>
    <message>
        <source>vehicle_category_e_scooter</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>E-Scooter</translation>
    </message>
    <message>
        <source>vehicle_category_e_bike</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>E-Bike</translation>
    </message>
    <message>
        <source>vehicle_category_other</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>Sonstige</translation>
    </message>
    <message>
        <source>vehicle_categories_coming_soon</source>
        <extracomment>Chip at the end of the vehicle category rows: more kinds will follow</extracomment>
        <translation>Weitere folgen</translation>
    </message>
    <message>
        <source>vehicle_categories_tagline</source>
        <extracomment>Sign-in screen and launch scene: the vehicle kinds of the community, before “ – eine Community.”</extracomment>
        <translation>Mopeds, Simsons, E-Scooter und E-Bikes</translation>
    </message>
    <message>
        <source>common_all</source>
        <extracomment>Filter entry that selects every vehicle category</extracomment>
        <translation>Alle</translation>
    </message>
    <message>
        <source>common_cancel</source>
        <extracomment>Cancel button of dialogs</extracomment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>reported_collapsed_title</source>
        <extracomment>Title of the card that hides content the rider reported</extracomment>
        <translation>Von dir gemeldet</translation>
    </message>
    <message>
        <source>reported_collapsed_body</source>
        <extracomment>Explanation under the title of the card that hides reported content</extracomment>
        <translation>Du hast diesen Inhalt gemeldet. Er bleibt für dich ausgeblendet, bis er geprüft ist.</translation>
    </message>
    <message>
        <source>reported_show</source>
        <extracomment>Button that reveals content the rider reported</extracomment>
        <translation>Trotzdem anzeigen</translation>
    </message>
    <message>
        <source>reported_hide</source>
        <extracomment>Button that hides revealed reported content again</extracomment>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>reported_sent</source>
        <extracomment>Toast after a report of a post, video, comment or message was sent</extracomment>
        <translation>Meldung gesendet</translation>
    </message>
    <message>
        <source>report_sent</source>
        <extracomment>Toast after a report of a profile was sent</extracomment>
        <translation>Meldung gesendet</translation>
    </message>
    <message>
        <source>feed_status_video_uploading</source>
        <extracomment>Feed upload banner while the video is being uploaded</extracomment>
        <translation>Video wird hochgeladen</translation>
    </message>
    <message>
        <source>feed_status_video_processing</source>
        <extracomment>Feed upload banner and player placeholder while the video is being processed</extracomment>
        <translation>Video wird verarbeitet</translation>
    </message>
    <message numerus="yes">
        <source>feed_view_count</source>
        <extracomment>Video view count; %1 is the number of views</extracomment>
        <translation>
            <numerusform>%1 Aufruf</numerusform>
            <numerusform>%1 Aufrufe</numerusform>
        </translation>
    </message>
    <message>
        <source>feed_report_comment_title</source>
        <extracomment>Title of the dialog that asks before reporting a comment</extracomment>
        <translation>Kommentar melden?</translation>
    </message>
    <message>
        <source>feed_report_comment_message</source>
        <extracomment>Message of the dialog that asks before reporting a comment</extracomment>
        <translation>Der Kommentar wird dem Moderationsteam zur Prüfung gemeldet.</translation>
    </message>
    <message>
        <source>feed_report_action</source>
        <extracomment>Destructive button of the dialog that reports a comment</extracomment>
        <translation>Melden</translation>
    </message>
    <message>
        <source>feed_max_video_length</source>
        <extracomment>Composer hint; %1 is the longest allowed video in whole seconds</extracomment>
        <translation>Videos dürfen bis zu %1 Sekunden lang sein.</translation>
    </message>
    <message>
        <source>upload_accepted</source>
        <extracomment>Toast after a short video was accepted for upload</extracomment>
        <translation>Video angenommen – es wird jetzt hochgeladen.</translation>
    </message>
    <message>
        <source>upload_state_preparing</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Wird vorbereitet</translation>
    </message>
    <message>
        <source>upload_state_uploading</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <source>upload_state_processing</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Wird verarbeitet</translation>
    </message>
    <message>
        <source>upload_state_ready</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>upload_state_failed</source>
        <extracomment>Upload status of an own video, and the error of a failed background upload</extracomment>
        <translation>Upload fehlgeschlagen</translation>
    </message>
    <message>
        <source>video_playback_failed</source>
        <extracomment>Shown in the player when a video cannot be loaded</extracomment>
        <translation>Das Video kann nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>profile_spotlight_limit_reached</source>
        <extracomment>Toast when the rider pins more items than allowed; %1 is the limit</extracomment>
        <translation>Du kannst höchstens %1 Beiträge anpinnen.</translation>
    </message>
    <message>
        <source>chat_group_invite_wants</source>
        <extracomment>Group invite line of the invitation card; %1 is the group's name</extracomment>
        <translation>Du wurdest in die Gruppe „%1“ eingeladen.</translation>
    </message>
</context>
</TS>
