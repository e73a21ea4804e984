<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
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
        <translation>E-motorcycle</translation>
    </message>
    <message>
        <source>vehicle_category_e_scooter</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>E-scooter</translation>
    </message>
    <message>
        <source>vehicle_category_e_bike</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>E-bike</translation>
    </message>
    <message>
        <source>vehicle_category_other</source>
        <extracomment>Vehicle category: label of its chip, menus and records</extracomment>
        <translation>Other</translation>
    </message>
    <message>
        <source>vehicle_categories_coming_soon</source>
        <extracomment>Chip at the end of the vehicle category rows: more kinds will follow</extracomment>
        <translation>More coming soon</translation>
    </message>
    <message>
        <source>vehicle_categories_tagline</source>
        <extracomment>Sign-in screen and launch scene: the vehicle kinds of the community, before “ – eine Community.”</extracomment>
        <translation>Mopeds, Simsons, e-scooters and e-bikes</translation>
    </message>
    <message>
        <source>common_all</source>
        <extracomment>Filter entry that selects every vehicle category</extracomment>
        <translation>All</translation>
    </message>
    <message>
        <source>common_cancel</source>
        <extracomment>Cancel button of dialogs</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>reported_collapsed_title</source>
        <extracomment>Title of the card that hides content the rider reported</extracomment>
        <translation>Reported by you</translation>
    </message>
    <message>
        <source>reported_collapsed_body</source>
        <extracomment>Explanation under the title of the card that hides reported content</extracomment>
        <translation>You reported this content. It stays hidden for you until it has been reviewed.</translation>
    </message>
    <message>
        <source>reported_show</source>
        <extracomment>Button that reveals content the rider reported</extracomment>
        <translation>Show anyway</translation>
    </message>
    <message>
        <source>reported_hide</source>
        <extracomment>Button that hides revealed reported content again</extracomment>
        <translation>Hide</translation>
    </message>
    <message>
        <source>reported_sent</source>
        <extracomment>Toast after a report of a post, video, comment or message was sent</extracomment>
        <translation>Report submitted</translation>
    </message>
    <message>
        <source>report_sent</source>
        <extracomment>Toast after a report of a profile was sent</extracomment>
        <translation>Report submitted</translation>
    </message>
    <message>
        <source>feed_status_video_uploading</source>
        <extracomment>Feed upload banner while the video is being uploaded</extracomment>
        <translation>Uploading video</translation>
    </message>
    <message>
        <source>feed_status_video_processing</source>
        <extracomment>Feed upload banner and player placeholder while the video is being processed</extracomment>
        <translation>Processing video</translation>
    </message>
    <message numerus="yes">
        <source>feed_view_count</source>
        <extracomment>Video view count; %1 is the number of views</extracomment>
        <translation>
            <numerusform>%1 view</numerusform>
            <numerusform>%1 views</numerusform>
        </translation>
    </message>
    <message>
        <source>feed_report_comment_title</source>
        <extracomment>Title of the dialog that asks before reporting a comment</extracomment>
        <translation>Report comment?</translation>
    </message>
    <message>
        <source>feed_report_comment_message</source>
        <extracomment>Message of the dialog that asks before reporting a comment</extracomment>
        <translation>The comment will be sent to the moderators for review.</translation>
    </message>
    <message>
        <source>feed_report_action</source>
        <extracomment>Destructive button of the dialog that reports a comment</extracomment>
        <translation>Report</translation>
    </message>
    <message>
        <source>feed_max_video_length</source>
        <extracomment>Composer hint; %1 is the longest allowed video in whole seconds</extracomment>
        <translation>Videos may be up to %1 seconds long.</translation>
    </message>
    <message>
        <source>upload_accepted</source>
        <extracomment>Toast after a short video was accepted for upload</extracomment>
        <translation>Video accepted – it is being uploaded now.</translation>
    </message>
    <message>
        <source>upload_state_preparing</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>upload_state_uploading</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>upload_state_processing</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Processing</translation>
    </message>
    <message>
        <source>upload_state_ready</source>
        <extracomment>Upload status of an own video</extracomment>
        <translation>Ready</translation>
    </message>
    <message>
        <source>upload_state_failed</source>
        <extracomment>Upload status of an own video, and the error of a failed background upload</extracomment>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>video_playback_failed</source>
        <extracomment>Shown in the player when a video cannot be loaded</extracomment>
        <translation>This video cannot be played.</translation>
    </message>
    <message>
        <source>profile_spotlight_limit_reached</source>
        <extracomment>Toast when the rider pins more items than allowed; %1 is the limit</extracomment>
        <translation>You can pin at most %1 items.</translation>
    </message>
    <message>
        <source>chat_group_invite_wants</source>
        <extracomment>Group invite line of the invitation card; %1 is the group's name</extracomment>
        <translation>You have been invited to the group “%1”.</translation>
    </message>
    <message>
        <source>Dieses Gerät hat keine Standortquelle.</source>
        <extracomment>Shown wherever a position is needed (sharing it, reports, stations, rides) on a device that has no location source</extracomment>
        <translation>This device has no location source.</translation>
    </message>
</context>
</TS>
